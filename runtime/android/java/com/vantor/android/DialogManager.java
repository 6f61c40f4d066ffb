package com.vantor.android;

import com.vantor.testing.Fake;

/**
 * Stand-in system dialogs. The button listeners are kept under "DialogManager.message" (the one
 * button of showMessage), "DialogManager.confirm" and "DialogManager.cancel".
 */
public final class DialogManager {
  private DialogManager() {}

  public static void showMessage(String title, String message, String buttonLabel, DialogListener listener) {
    Fake.listen("DialogManager.message", listener);
    Fake.record("DialogManager.showMessage", title, message, buttonLabel, listener);
  }

  public static void showConfirm(String title, String message, String confirmLabel, DialogListener confirm,
                                 String cancelLabel, DialogListener cancel) {
    Fake.listen("DialogManager.confirm", confirm);
    Fake.listen("DialogManager.cancel", cancel);
    Fake.record("DialogManager.showConfirm", title, message, confirmLabel, confirm, cancelLabel, cancel);
  }
}
