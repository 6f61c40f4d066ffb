package com.vantor.android;

/** Answers of the voice-message service, on a Java thread. */
public interface AudioGvoiceListener {
  void onInitCallback(boolean isSuccess, String msg);

  void onRecorderCallback(String fileID, String str);

  void onSpeechToTextCallback(String fileID, String text);

  void onPlayerCallback();

  void onErrorCallback(String ret, String msg);
}
