# Every outside library is found once here and wrapped as an imported
# target in the dep:: namespace. Nothing is downloaded.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(Boost REQUIRED)
find_package(LibLZMA REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)

add_library(dep::fmt INTERFACE IMPORTED)
target_link_libraries(dep::fmt INTERFACE fmt::fmt)
add_library(dep::glm INTERFACE IMPORTED)
target_link_libraries(dep::glm INTERFACE glm::glm)
target_compile_definitions(dep::glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_library(dep::json INTERFACE IMPORTED)
target_link_libraries(dep::json INTERFACE nlohmann_json::nlohmann_json)
add_library(dep::curl INTERFACE IMPORTED)
target_link_libraries(dep::curl INTERFACE CURL::libcurl)
add_library(dep::ssl INTERFACE IMPORTED)
target_link_libraries(dep::ssl INTERFACE OpenSSL::Crypto)
add_library(dep::png INTERFACE IMPORTED)
target_link_libraries(dep::png INTERFACE PNG::PNG)
add_library(dep::cli11 INTERFACE IMPORTED)
target_link_libraries(dep::cli11 INTERFACE CLI11::CLI11)
add_library(dep::boost INTERFACE IMPORTED)
target_link_libraries(dep::boost INTERFACE Boost::headers Threads::Threads)
add_library(dep::lzma INTERFACE IMPORTED)
target_link_libraries(dep::lzma INTERFACE LibLZMA::LibLZMA)
add_library(dep::luajit INTERFACE IMPORTED)
target_link_libraries(dep::luajit INTERFACE PkgConfig::LUAJIT ${CMAKE_DL_LIBS})

# lua-cjson and LuaSocket's MIME core ship static archives built against
# the Lua 5.1 API; LuaJIT provides that API.
find_library(LUA_CJSON_LIB NAMES liblua5.1-cjson.a REQUIRED)
find_library(LUA_MIME_LIB NAMES liblua5.1-mime.a REQUIRED)
add_library(dep::lua_cjson INTERFACE IMPORTED)
target_link_libraries(dep::lua_cjson INTERFACE ${LUA_CJSON_LIB} dep::luajit)
add_library(dep::lua_mime INTERFACE IMPORTED)
target_link_libraries(dep::lua_mime INTERFACE ${LUA_MIME_LIB} dep::luajit)

# The JDK, for the Java side of the platform bridges: javac and jar build our
# stand-in classes; the runtime embeds the JVM, loaded with dlopen at first
# use so that only processes that start Java load it. Without JAVA_HOME the
# JDK is the one whose javac is on the PATH.
find_package(Java 17 REQUIRED COMPONENTS Development)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _game_javac)
  cmake_path(GET _game_javac PARENT_PATH _game_jdk_bin)
  cmake_path(GET _game_jdk_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
add_library(dep::jni INTERFACE IMPORTED)
target_include_directories(dep::jni INTERFACE ${JNI_INCLUDE_DIRS})
target_link_libraries(dep::jni INTERFACE ${CMAKE_DL_LIBS})

add_library(dep::gtest INTERFACE IMPORTED)
target_link_libraries(dep::gtest INTERFACE GTest::gtest GTest::gmock Threads::Threads)
