package com.vantor.android;

/** The picked image's path and its scaled copy's path; either may be a String, another object or null. */
public interface ImagePickListener {
  void onPick(Object pickedPath, Object scaledPath);
}
