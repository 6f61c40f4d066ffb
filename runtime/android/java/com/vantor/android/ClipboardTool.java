package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in clipboard: getTextClipboard answers the last copied text (empty at first). */
public final class ClipboardTool {
  private ClipboardTool() {}

  public static void copyTextToClipboard(String text) {
    Fake.record("ClipboardTool.copyTextToClipboard", text);
    Fake.ClipboardState.text = text;
  }

  public static String getTextClipboard() {
    Fake.record("ClipboardTool.getTextClipboard");
    String text = Fake.ClipboardState.text;
    return text == null ? "" : text;
  }
}
