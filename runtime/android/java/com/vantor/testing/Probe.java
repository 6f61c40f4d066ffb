package com.vantor.testing;

import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.nio.charset.StandardCharsets;
import java.util.HashSet;
import java.util.Set;

/** Calls of every shape for the tests of the native bridge layer. */
public final class Probe {
  public static boolean flag;
  public static byte small;
  public static char letter;
  public static short middle;
  public static int number;
  public static long big;
  public static float ratio;
  public static double precise;
  public static String text;
  public static byte[] bytes;
  public static Probe shared;

  public String name;
  public int count;
  public long stamp;

  public Probe() {
    this("unnamed");
  }

  public Probe(String name) {
    this.name = name;
  }

  // ---- statics of every return type ----

  public static void nothing() {
    number++;
  }

  public static boolean not(boolean value) {
    return !value;
  }

  public static byte negate(byte value) {
    return (byte) -value;
  }

  public static char next(char value) {
    return (char) (value + 1);
  }

  public static short twiceShort(short value) {
    return (short) (value * 2);
  }

  public static int twice(int value) {
    return value * 2;
  }

  public static long addLong(long a, long b) {
    return a + b;
  }

  public static float half(float value) {
    return value / 2;
  }

  public static double third(double value) {
    return value / 3;
  }

  public static String echo(String value) {
    return value;
  }

  public static String concat(String a, String b) {
    return a + b;
  }

  public static Object echoObject(Object value) {
    return value;
  }

  public static int utf16Length(String value) {
    return value.length();
  }

  public static int codePoints(String value) {
    return value.codePointCount(0, value.length());
  }

  /** The UTF-8 bytes as Java encodes them, to compare with what the native side sent. */
  public static byte[] utf8(String value) {
    return value.getBytes(StandardCharsets.UTF_8);
  }

  /** A text built on the Java side: a Chinese character, an emoji outside the BMP, a NUL. */
  public static String made() {
    return "\u4e2d\uD83D\uDE00\u0000z";
  }

  public static byte[] reversed(byte[] value) {
    byte[] out = new byte[value.length];
    for (int i = 0; i < value.length; i++) out[i] = value[value.length - 1 - i];
    return out;
  }

  public static String[] split(String value) {
    return value.split(",", -1);
  }

  public static String[] withNull() {
    return new String[] {"a", null, "c"};
  }

  public static String nullString() {
    return null;
  }

  public static Object nullObject() {
    return null;
  }

  public static byte[] nullBytes() {
    return null;
  }

  public static Probe make(String name) {
    return new Probe(name);
  }

  public static Object aNumber() {
    return Integer.valueOf(5);
  }

  public static int fail(String message) {
    throw new IllegalStateException(message);
  }

  public static String describe(Object value) {
    return value == null ? "null" : value.getClass().getName() + ":" + value;
  }

  // ---- instance calls ----

  public String getName() {
    return name;
  }

  public int increment() {
    return ++count;
  }

  public void rename(String newName) {
    if (newName == null) throw new NullPointerException("name");
    name = newName;
  }

  // ---- listeners ----

  /** Calls listener.onText(value) from a new Java thread named "probe-caller". */
  public static void callFromThread(ProbeListener listener, String value) {
    Thread thread = new Thread(() -> listener.onText(value), "probe-caller");
    thread.start();
  }

  public static void callValuesFromThread(ProbeListener listener) {
    Thread thread = new Thread(
        () -> listener.onValues(true, -7, 1L << 40, 0.25f, 1.0 / 3, "\u6587\uD83D\uDC4D", new StringBuilder("built")),
        "probe-caller");
    thread.start();
  }

  public static int ask(ProbeListener listener, int question) {
    return listener.onAsk(question);
  }

  public static long askLong(ProbeListener listener, long question) {
    return listener.onAskLong(question);
  }

  public static String askName(ProbeListener listener, String prefix) {
    return listener.onName(prefix);
  }

  public static String describeListener(ProbeListener listener) {
    return listener.toString() + "|" + listener.equals(listener) + "|" + (listener.hashCode() == System.identityHashCode(listener));
  }

  // Keeps a listener reachable from Java alone, as an SDK does.
  private static ProbeListener kept;

  public static void keep(ProbeListener listener) {
    kept = listener;
  }

  public static void callKept(String value) {
    if (kept != null) kept.onText(value);
  }

  /** Collects garbage until the collector ran once more; lets cleaners catch up. */
  public static void collect() throws InterruptedException {
    for (int i = 0; i < 3; i++) {
      System.gc();
      Thread.sleep(10);
    }
  }

  // ---- threads ----

  public static boolean threadAlive(String name) {
    for (Thread t : Thread.getAllStackTraces().keySet()) {
      if (t.getName().equals(name)) return true;
    }
    return false;
  }

  public static String currentThreadName() {
    return Thread.currentThread().getName();
  }

  // ---- reachability: proves that the native side lets go of what it was handed ----

  private static final ReferenceQueue<Object> gone = new ReferenceQueue<>();
  private static final Set<PhantomReference<Object>> tracked = new HashSet<>();

  /** A fresh object whose collection is watched. */
  public static Object tracked() {
    Object value = new Object();
    synchronized (tracked) {
      tracked.add(new PhantomReference<>(value, gone));
    }
    return value;
  }

  /** A fresh text whose collection is watched. */
  public static String trackedText() {
    String value = new String("tracked text");
    synchronized (tracked) {
      tracked.add(new PhantomReference<>(value, gone));
    }
    return value;
  }

  /** Collects until every watched object is gone or the time is up; returns how many are still alive. */
  public static int stillReachable(long timeoutMillis) throws InterruptedException {
    long end = System.nanoTime() + timeoutMillis * 1_000_000L;
    while (true) {
      System.gc();
      java.lang.ref.Reference<?> ref;
      while ((ref = gone.poll()) != null) {
        synchronized (tracked) {
          tracked.remove(ref);
        }
      }
      synchronized (tracked) {
        if (tracked.isEmpty() || System.nanoTime() > end) return tracked.size();
      }
      Thread.sleep(5);
    }
  }
}
