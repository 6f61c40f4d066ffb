package com.game.engine;

import android.app.Activity;

/** The engine's Java player class: it publishes the app's current activity (null until one exists). */
public final class Player {
  public static volatile Activity currentActivity;

  private Player() {}
}
