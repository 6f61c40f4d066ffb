package com.vantor.android;

/** The answer of a photo-album request. */
public interface CallBack {
  void onCallback(boolean status, String json);
}
