package com.vantor.android;

/** The end of a playback. */
public interface AudioPlayerListener {
  void onComplete();
}
