package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in sound recorder: the listener is kept under "AudioRecorder"; stop() answers null unless set. */
public final class AudioRecorder {
  private AudioRecorder() {}

  public static void setListener(AudioRecorderListener listener) {
    Fake.listen("AudioRecorder", listener);
    Fake.record("AudioRecorder.setListener", listener);
  }

  public static boolean start() {
    Fake.record("AudioRecorder.start");
    return Fake.answerBoolean("AudioRecorder.start", false);
  }

  public static String stop() {
    Fake.record("AudioRecorder.stop");
    return Fake.answerString("AudioRecorder.stop", null);
  }

  public static boolean startRecorder() {
    Fake.record("AudioRecorder.startRecorder");
    return Fake.answerBoolean("AudioRecorder.startRecorder", false);
  }

  public static void stopRecorder() {
    Fake.record("AudioRecorder.stopRecorder");
  }
}
