package com.vantor.testing;

import android.app.Activity;
import android.content.res.AssetManager;
import com.game.engine.Player;
import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The control panel of the stand-in Java side: answers the stand-in classes give, the log of every
 * call they received, the listeners they were handed, and one Java thread of its own on which the
 * listeners are called back, as the real SDKs do. Everything here is safe to use from any thread.
 *
 * Answer keys are "Class.method" (for example "DeviceTool.getDeviceID"). An answer stored under
 * "throw:Class.method" makes that method throw an IllegalStateException with the stored text.
 */
public final class Fake {
  /** The name of the thread that delivers every listener call. */
  public static final String THREAD_NAME = "fake-java-callbacks";

  private static final Object LOCK = new Object();
  private static final Map<String, Object> answers = new HashMap<>();
  private static final List<String[]> calls = new ArrayList<>();
  private static final Map<String, Object> listeners = new HashMap<>();
  private static final Map<String, List<Object[]>> replies = new HashMap<>();
  private static final List<String> errors = new ArrayList<>();
  private static final LinkedBlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
  private static Thread worker;
  private static long generation;

  private Fake() {}

  /** Forgets answers, calls, listeners, replies and errors, drops queued callbacks, removes the activity. */
  public static void reset() {
    synchronized (LOCK) {
      answers.clear();
      calls.clear();
      listeners.clear();
      replies.clear();
      errors.clear();
      queue.clear();
      generation++;
    }
    Player.currentActivity = null;
    ClipboardState.text = null;
  }

  // ---- answers ----

  public static void set(String key, Object value) {
    synchronized (LOCK) {
      answers.put(key, value);
    }
  }

  public static void unset(String key) {
    synchronized (LOCK) {
      answers.remove(key);
    }
  }

  public static boolean has(String key) {
    synchronized (LOCK) {
      return answers.containsKey(key);
    }
  }

  public static Object answer(String key, Object fallback) {
    synchronized (LOCK) {
      return answers.containsKey(key) ? answers.get(key) : fallback;
    }
  }

  public static String answerString(String key, String fallback) {
    Object value = answer(key, fallback);
    return value == null ? null : value.toString();
  }

  public static boolean answerBoolean(String key, boolean fallback) {
    Object value = answer(key, fallback);
    return value instanceof Boolean ? (Boolean) value : fallback;
  }

  public static int answerInt(String key, int fallback) {
    Object value = answer(key, fallback);
    return value instanceof Number ? ((Number) value).intValue() : fallback;
  }

  public static long answerLong(String key, long fallback) {
    Object value = answer(key, fallback);
    return value instanceof Number ? ((Number) value).longValue() : fallback;
  }

  public static float answerFloat(String key, float fallback) {
    Object value = answer(key, fallback);
    return value instanceof Number ? ((Number) value).floatValue() : fallback;
  }

  // ---- the call log ----

  /**
   * Records one call; every stand-in method starts with it. Throws when a "throw:" answer is set for
   * the name, then sends the replies registered for it.
   */
  public static void record(String name, Object... args) {
    String[] entry = new String[args.length + 1];
    entry[0] = name;
    for (int i = 0; i < args.length; i++) entry[i + 1] = args[i] == null ? null : String.valueOf(args[i]);
    List<Object[]> toSend;
    String failure;
    synchronized (LOCK) {
      calls.add(entry);
      Object thrown = answers.get("throw:" + name);
      failure = thrown == null ? null : thrown.toString();
      List<Object[]> registered = replies.get(name);
      toSend = registered == null ? null : new ArrayList<>(registered);
    }
    if (failure != null) throw new IllegalStateException(failure);
    if (toSend != null) {
      for (Object[] reply : toSend) emit((String) reply[0], (String) reply[1], (Object[]) reply[2]);
    }
  }

  public static int callCount() {
    synchronized (LOCK) {
      return calls.size();
    }
  }

  /** The call at index as { name, arguments as text (null stays null)... }, or null past the end. */
  public static String[] call(int index) {
    synchronized (LOCK) {
      if (index < 0 || index >= calls.size()) return null;
      String[] entry = calls.get(index);
      return Arrays.copyOf(entry, entry.length);
    }
  }

  public static int countCalls(String name) {
    synchronized (LOCK) {
      int count = 0;
      for (String[] entry : calls) {
        if (entry[0].equals(name)) count++;
      }
      return count;
    }
  }

  // ---- listeners and callbacks ----

  /** Keeps the listener a stand-in was handed, under a key such as "ChannelAgent" or "DialogManager.confirm". */
  public static void listen(String key, Object listener) {
    synchronized (LOCK) {
      if (listener == null) {
        listeners.remove(key);
      } else {
        listeners.put(key, listener);
      }
    }
  }

  public static Object listener(String key) {
    synchronized (LOCK) {
      return listeners.get(key);
    }
  }

  /**
   * Calls method (found by name and argument count) on the listener kept under key, later, on the
   * callback thread; callbacks run in the order they were emitted. False when there is no such
   * listener or method.
   */
  public static boolean emit(String key, String method, Object[] args) {
    final Object target = listener(key);
    if (target == null) return false;
    final Object[] values = args == null ? new Object[0] : args.clone();
    final Method found = findMethod(target.getClass(), method, values.length);
    if (found == null) return false;
    post(() -> {
      try {
        found.invoke(target, values);
      } catch (ReflectiveOperationException | RuntimeException e) {
        Throwable cause = e.getCause() != null ? e.getCause() : e;
        synchronized (LOCK) {
          errors.add(key + "." + method + ": " + cause);
        }
      }
    });
    return true;
  }

  /** From now on, each call recorded under callName is answered with emit(listenerKey, method, args). */
  public static void reply(String callName, String listenerKey, String method, Object[] args) {
    Object[] values = args == null ? new Object[0] : args.clone();
    synchronized (LOCK) {
      replies.computeIfAbsent(callName, k -> new ArrayList<>()).add(new Object[] {listenerKey, method, values});
    }
  }

  /** Runs the task on the callback thread, after everything posted before it. */
  public static void post(Runnable task) {
    final long posted;
    synchronized (LOCK) {
      posted = generation;
      if (worker == null) {
        worker = new Thread(Fake::work, THREAD_NAME);
        worker.setDaemon(true);
        worker.start();
      }
    }
    queue.add(() -> {
      boolean current;
      synchronized (LOCK) {
        current = posted == generation;
      }
      if (current) task.run();
    });
  }

  /** Waits until everything posted so far has run; false when that took longer than the time-out. */
  public static boolean drain(long timeoutMillis) throws InterruptedException {
    CountDownLatch done = new CountDownLatch(1);
    post(done::countDown);
    return done.await(timeoutMillis, TimeUnit.MILLISECONDS);
  }

  /** Failures of listener calls made on the callback thread, as "key.method: exception". */
  public static String[] errors() {
    synchronized (LOCK) {
      return errors.toArray(new String[0]);
    }
  }

  // ---- the engine's current activity ----

  /**
   * Publishes a new current activity. With a packaged-files folder its getAssets() reads that folder;
   * with null it has no asset manager.
   */
  public static void installActivity(String packagedFilesRoot) {
    AssetManager assets = packagedFilesRoot == null ? null : new AssetManager(new File(packagedFilesRoot));
    Player.currentActivity = new Activity(assets);
  }

  public static void removeActivity() {
    Player.currentActivity = null;
  }

  // Interface methods first: a listener is usually a java.lang.reflect.Proxy, whose own class lives
  // in a module we cannot reach, while its public interface methods can be invoked on it.
  private static Method findMethod(Class<?> type, String name, int arity) {
    for (Class<?> c = type; c != null; c = c.getSuperclass()) {
      for (Class<?> face : c.getInterfaces()) {
        Method m = findIn(face.getMethods(), name, arity);
        if (m != null) return m;
      }
    }
    return Modifier.isPublic(type.getModifiers()) ? findIn(type.getMethods(), name, arity) : null;
  }

  private static Method findIn(Method[] methods, String name, int arity) {
    for (Method m : methods) {
      if (m.getName().equals(name) && m.getParameterCount() == arity) return m;
    }
    return null;
  }

  private static void work() {
    while (true) {
      try {
        queue.take().run();
      } catch (InterruptedException e) {
        return;
      } catch (RuntimeException e) {
        synchronized (LOCK) {
          errors.add("callback thread: " + e);
        }
      }
    }
  }

  /** The stand-in clipboard; here so that reset() clears it. */
  public static final class ClipboardState {
    public static volatile String text;

    private ClipboardState() {}
  }
}
