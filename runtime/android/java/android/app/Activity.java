package android.app;

import android.content.res.AssetManager;
import android.view.Window;
import com.vantor.testing.Fake;

/** Stand-in for the app's activity: its packaged files, its window and its UI thread. */
public class Activity {
  private final AssetManager assets;
  private final Window window = new Window();

  public Activity(AssetManager assets) {
    this.assets = assets;
  }

  /** Null when the activity was made without packaged files. */
  public AssetManager getAssets() {
    Fake.record("Activity.getAssets");
    return assets;
  }

  public Window getWindow() {
    Fake.record("Activity.getWindow");
    return window;
  }

  /** Runs the action later on the stand-in UI thread (the fake's callback thread). */
  public final void runOnUiThread(Runnable action) {
    Fake.record("Activity.runOnUiThread");
    Fake.post(action);
  }
}
