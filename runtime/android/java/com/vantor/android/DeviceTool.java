package com.vantor.android;

import com.vantor.testing.Fake;

/**
 * Stand-in for the device facts and actions. Each call is recorded as "DeviceTool.<method>" and
 * answers what the fake holds under that key; without one: empty texts, false, brightness 0.5, a
 * notch height of 0, and true for getNetworkAccessibility and isART64. setScreenBrightness also
 * becomes the answer of getScreenBrightness.
 */
public final class DeviceTool {
  private DeviceTool() {}

  public static String getDeviceID() {
    Fake.record("DeviceTool.getDeviceID");
    return Fake.answerString("DeviceTool.getDeviceID", "");
  }

  public static String getVersion() {
    Fake.record("DeviceTool.getVersion");
    return Fake.answerString("DeviceTool.getVersion", "");
  }

  public static boolean getNetworkAccessibility() {
    Fake.record("DeviceTool.getNetworkAccessibility");
    return Fake.answerBoolean("DeviceTool.getNetworkAccessibility", true);
  }

  public static void finish() {
    Fake.record("DeviceTool.finish");
  }

  public static void setScreenBrightness(float brightness) {
    Fake.record("DeviceTool.setScreenBrightness", brightness);
    Fake.set("DeviceTool.getScreenBrightness", brightness);
  }

  public static float getScreenBrightness() {
    Fake.record("DeviceTool.getScreenBrightness");
    return Fake.answerFloat("DeviceTool.getScreenBrightness", 0.5f);
  }

  public static float getUserScreenBrightness() {
    Fake.record("DeviceTool.getUserScreenBrightness");
    return Fake.answerFloat("DeviceTool.getUserScreenBrightness", 0.5f);
  }

  public static float getNotchScreenHeight() {
    Fake.record("DeviceTool.getNotchScreenHeight");
    return Fake.answerFloat("DeviceTool.getNotchScreenHeight", 0f);
  }

  /** "x_y_width_height_resolutionWidth_resolutionHeight" on the real side. */
  public static String getNotchScreenInfo() {
    Fake.record("DeviceTool.getNotchScreenInfo");
    return Fake.answerString("DeviceTool.getNotchScreenInfo", "");
  }

  public static String getObbFilePath() {
    Fake.record("DeviceTool.getObbFilePath");
    return Fake.answerString("DeviceTool.getObbFilePath", "");
  }

  public static boolean isEmulator() {
    Fake.record("DeviceTool.isEmulator");
    return Fake.answerBoolean("DeviceTool.isEmulator", false);
  }

  public static String isEmulator2(String data) {
    Fake.record("DeviceTool.isEmulator2", data);
    return Fake.answerString("DeviceTool.isEmulator2", "");
  }

  public static boolean isART64() {
    Fake.record("DeviceTool.isART64");
    return Fake.answerBoolean("DeviceTool.isART64", true);
  }

  public static void restartApplication() {
    Fake.record("DeviceTool.restartApplication");
  }

  /** True when the upgrade was started; the argument is the package description as JSON. */
  public static boolean UpdateApk(String data) {
    Fake.record("DeviceTool.UpdateApk", data);
    return Fake.answerBoolean("DeviceTool.UpdateApk", false);
  }

  public static void openWeb(String url, int type, String title) {
    Fake.record("DeviceTool.openWeb", url, type, title);
  }
}
