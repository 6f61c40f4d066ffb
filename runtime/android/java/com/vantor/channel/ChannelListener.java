package com.vantor.channel;

/** The channel SDK's answers; called on the SDK's own thread. */
public interface ChannelListener {
  void onInitialized(boolean success);

  void onLogin(String json);

  void onReserve(String json);

  void onLogout();

  void onExit();

  void onPayCallback(boolean succ, String json);
}
