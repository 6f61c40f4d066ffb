package android.view;

import com.vantor.testing.Fake;

/** Stand-in for the activity's window: its attribute record, read live and replaced by setAttributes. */
public class Window {
  private final WindowManager.LayoutParams attributes = new WindowManager.LayoutParams();

  public final WindowManager.LayoutParams getAttributes() {
    return attributes;
  }

  public void setAttributes(WindowManager.LayoutParams params) {
    Fake.record("Window.setAttributes", params.screenBrightness, Thread.currentThread().getName());
    synchronized (attributes) {
      attributes.screenBrightness = params.screenBrightness;
    }
  }
}
