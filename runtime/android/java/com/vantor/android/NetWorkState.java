package com.vantor.android;

import com.vantor.testing.Fake;

/** Stand-in network watcher: keeps the listener under "NetWorkState" for the fake to call. */
public final class NetWorkState {
  private NetWorkState() {}

  public static void setListener(NetWorkStateReceiverListener listener) {
    Fake.listen("NetWorkState", listener);
    Fake.record("NetWorkState.setListener", listener);
  }
}
