package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in local notifications: calls are only recorded. */
public final class LocalNotification {
  private LocalNotification() {}

  public static void SetNotification(int id, long triggerAtMillis, String title, String message, String ticker) {
    Fake.record("LocalNotification.SetNotification", id, triggerAtMillis, title, message, ticker);
  }

  public static void SetRepeatingNotification(int id, long triggerAtMillis, long interval, String title,
                                              String message, String ticker) {
    Fake.record("LocalNotification.SetRepeatingNotification", id, triggerAtMillis, interval, title, message,
                ticker);
  }

  public static void CancelNotification(int id) {
    Fake.record("LocalNotification.CancelNotification", id);
  }

  public static void CancelAllNotifications(int maxId) {
    Fake.record("LocalNotification.CancelAllNotifications", maxId);
  }
}
