package com.vantor.android;

/** One dialog button; called when it is pressed. */
public interface DialogListener {
  void onPick();
}
