package android.view;

/** Stand-in holding the window attribute record. */
public interface WindowManager {
  /** Window attributes; only what the bridges touch. */
  class LayoutParams {
    /** -1 leaves the brightness to the system. */
    public float screenBrightness = -1.0f;

    public LayoutParams() {}

    public LayoutParams(LayoutParams other) {
      screenBrightness = other.screenBrightness;
    }
  }
}
