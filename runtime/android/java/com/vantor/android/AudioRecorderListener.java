package com.vantor.android;

/** The outcome of a recording. */
public interface AudioRecorderListener {
  void onComplete(boolean status, int error, String msg);
}
