package com.vantor.testing;

/** A listener for exercising native proxies. */
public interface ProbeListener {
  void onText(String text);

  void onValues(boolean flag, int number, long big, float ratio, double precise, String text, Object thing);

  int onAsk(int question);

  long onAskLong(long question);

  String onName(String prefix);
}
