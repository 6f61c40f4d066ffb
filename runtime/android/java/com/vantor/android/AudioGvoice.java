package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in voice-message service: the listener is kept under "AudioGvoice". */
public final class AudioGvoice {
  private AudioGvoice() {}

  public static void setListener(AudioGvoiceListener listener) {
    Fake.listen("AudioGvoice", listener);
    Fake.record("AudioGvoice.setListener", listener);
  }

  public static void initGvoice(String appID, String appKey, String openID, String serverInfo, int language) {
    Fake.record("AudioGvoice.initGvoice", appID, appKey, openID, serverInfo, language);
  }

  public static void voiceToText(String fileID) {
    Fake.record("AudioGvoice.voiceToText", fileID);
  }

  public static void startRecorder() {
    Fake.record("AudioGvoice.startRecorder");
  }

  public static boolean startRecorder2() {
    Fake.record("AudioGvoice.startRecorder2");
    return Fake.answerBoolean("AudioGvoice.startRecorder2", false);
  }

  public static void stopRecorder() {
    Fake.record("AudioGvoice.stopRecorder");
  }

  public static void startPlay(String fileID) {
    Fake.record("AudioGvoice.startPlay", fileID);
  }

  public static void stopPlay() {
    Fake.record("AudioGvoice.stopPlay");
  }
}
