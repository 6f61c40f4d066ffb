package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in image picker: the listener of the latest pick is kept under "ImagePicker". */
public final class ImagePicker {
  private ImagePicker() {}

  public static void pickFromCamera(int pickSize, int scaleSize, ImagePickListener listener) {
    Fake.listen("ImagePicker", listener);
    Fake.record("ImagePicker.pickFromCamera", pickSize, scaleSize, listener);
  }

  public static void pickFromPhoto(int pickSize, int scaleSize, ImagePickListener listener) {
    Fake.listen("ImagePicker", listener);
    Fake.record("ImagePicker.pickFromPhoto", pickSize, scaleSize, listener);
  }
}
