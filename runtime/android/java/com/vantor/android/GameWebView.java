package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in web page view. */
public final class GameWebView {
  private GameWebView() {}

  public static void open(String url) {
    Fake.record("GameWebView.open", url);
  }
}
