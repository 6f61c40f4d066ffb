package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in photo-album tool: the latest callback is kept under "ImageTool". */
public final class ImageTool {
  private ImageTool() {}

  public static boolean isPhotoPurview() {
    Fake.record("ImageTool.isPhotoPurview");
    return Fake.answerBoolean("ImageTool.isPhotoPurview", false);
  }

  public static void requestPhotoPurview(CallBack callBack) {
    Fake.listen("ImageTool", callBack);
    Fake.record("ImageTool.requestPhotoPurview", callBack);
  }

  public static void addToPhoto(String filePath, CallBack callBack) {
    Fake.listen("ImageTool", callBack);
    Fake.record("ImageTool.addToPhoto", filePath, callBack);
  }
}
