// Java names the bridges reach beyond the maker's own classes: the engine's
// player class and the Android types on the way to the activity's packaged
// files and window. Kept in one place so that the descriptors match.
#pragma once

#include <string_view>

namespace Runtime::Android {

// The engine's Java player class; its static field holds the current activity (may be null).
inline constexpr std::string_view kPlayerClass = "com.game.engine.Player";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";
inline constexpr std::string_view kActivityType = "Landroid/app/Activity;";

// Activity
inline constexpr std::string_view kGetAssetsSignature = "()Landroid/content/res/AssetManager;";
inline constexpr std::string_view kGetWindowSignature = "()Landroid/view/Window;";
inline constexpr std::string_view kRunOnUiThreadSignature = "(Ljava/lang/Runnable;)V";
inline constexpr std::string_view kRunnableInterface = "java.lang.Runnable";

// AssetManager and its streams
inline constexpr std::string_view kOpenSignature = "(Ljava/lang/String;)Ljava/io/InputStream;";
inline constexpr std::string_view kListSignature = "(Ljava/lang/String;)[Ljava/lang/String;";
inline constexpr std::string_view kAvailableSignature = "()I";
inline constexpr std::string_view kReadSignature = "([B)I";
inline constexpr std::string_view kCloseSignature = "()V";

// Window and its attributes
inline constexpr std::string_view kGetAttributesSignature = "()Landroid/view/WindowManager$LayoutParams;";
inline constexpr std::string_view kSetAttributesSignature = "(Landroid/view/WindowManager$LayoutParams;)V";
inline constexpr std::string_view kScreenBrightnessField = "screenBrightness";

}  // namespace Runtime::Android
