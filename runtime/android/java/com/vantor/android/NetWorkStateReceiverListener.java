package com.vantor.android;

/** Network state changes, reported on a Java thread. */
public interface NetWorkStateReceiverListener {
  void onComplete(int state, String msg);
}
