package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in sound player: the listener is kept under "AudioPlayer". */
public final class AudioPlayer {
  private AudioPlayer() {}

  public static void setListener(AudioPlayerListener listener) {
    Fake.listen("AudioPlayer", listener);
    Fake.record("AudioPlayer.setListener", listener);
  }

  public static void play(String uri) {
    Fake.record("AudioPlayer.play", uri);
  }

  public static void stop() {
    Fake.record("AudioPlayer.stop");
  }
}
