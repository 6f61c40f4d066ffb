# The stand-in Java side of the platform bridges: our own classes, compiled
# with javac into one jar that the embedded JVM puts on its class path.
# Included from runtime/CMakeLists.txt after game_module(runtime ...).
include(UseJava)
file(GLOB_RECURSE game_android_java_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/*.java)
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -encoding UTF-8 -Xlint:all -Werror)
add_jar(game_android_java
  SOURCES ${game_android_java_sources}
  OUTPUT_NAME game_android
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/android)
get_target_property(game_android_jar game_android_java JAR_FILE)
add_dependencies(game_runtime game_android_java)

# jvm.cpp's defaults: the JDK's JVM found by cmake/Dependencies.cmake, and the jar.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/jvm.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  GAME_JVM_LIBRARY="${JAVA_JVM_LIBRARY}" GAME_ANDROID_JAR="${game_android_jar}")
