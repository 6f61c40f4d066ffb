package com.game.engine;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Implements any Java interface for native code: every interface method call, on whatever thread
 * makes it, goes to the native dispatch with the proxy's id, the method name and the arguments
 * (primitives boxed). The native side registers both natives when it first makes a proxy, and hears
 * through release once the Java object has been collected.
 */
public final class NativeProxy implements InvocationHandler {
  private static final Cleaner CLEANER = Cleaner.create();

  private final long id;
  private final Class<?> face;

  private NativeProxy(long id, Class<?> face) {
    this.id = id;
    this.face = face;
  }

  /** A new object implementing face whose calls reach native dispatch(id, ...). */
  public static Object create(long id, Class<?> face) {
    if (!face.isInterface()) throw new IllegalArgumentException(face.getName() + " is not an interface");
    Object proxy = Proxy.newProxyInstance(face.getClassLoader(), new Class<?>[] {face}, new NativeProxy(id, face));
    CLEANER.register(proxy, new Release(id));
    return proxy;
  }

  @Override
  public Object invoke(Object proxy, Method method, Object[] args) {
    if (method.getDeclaringClass() == Object.class) {
      switch (method.getName()) {
        case "equals":
          return proxy == args[0];
        case "hashCode":
          return System.identityHashCode(proxy);
        default:
          return "NativeProxy[" + face.getName() + "#" + id + "]";
      }
    }
    Object result = dispatch(id, method.getName(), args == null ? new Object[0] : args);
    return coerce(result, method.getReturnType());
  }

  // Native answers come back boxed as whatever the native side produced; fit them to the declared
  // return type so that an int handler can serve a long method, and a missing or unfitting answer
  // gives the default instead of an exception in the caller.
  private static Object coerce(Object value, Class<?> type) {
    if (type == void.class) return null;
    if (!type.isPrimitive()) return type.isInstance(value) ? value : null;
    if (type == boolean.class) return value instanceof Boolean ? value : Boolean.FALSE;
    if (type == char.class) return value instanceof Character ? value : Character.valueOf((char) 0);
    Number n = value instanceof Number ? (Number) value : Integer.valueOf(0);
    if (type == int.class) return n.intValue();
    if (type == long.class) return n.longValue();
    if (type == float.class) return n.floatValue();
    if (type == double.class) return n.doubleValue();
    if (type == short.class) return n.shortValue();
    return n.byteValue();
  }

  private static native Object dispatch(long id, String method, Object[] args);

  private static native void release(long id);

  // Holds only the id: a reference to the proxy here would keep it alive for ever.
  private static final class Release implements Runnable {
    private final long id;

    Release(long id) {
      this.id = id;
    }

    @Override
    public void run() {
      release(id);
    }
  }
}
