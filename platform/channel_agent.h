// The bridge to the channel's Java SDK (com.vantor.channel.ChannelAgent):
// every operation is one call on the Java singleton, and the SDK's answers
// come back through one listener proxy (com.vantor.channel.ChannelListener)
// that hands each answer, from whatever Java thread the SDK uses, to the
// main thread with Vantor::SdkScheduler::PostTask; the events are raised
// there, in the order the SDK called, at the scheduler's next pass.
//
// The singleton is fetched, and the listener attached, by the first
// operation of any kind. When the listener cannot be made or attached the
// operation still reaches Java, and the next one tries to attach it again.
// The bridge only calls Java when a JVM runs in the process (on the phone
// always); without one the operations do nothing and the getters answer "".
// Operations are main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/channel_user_info.h"
#include "platform/multicast.h"

namespace Vantor {

// The SDK's answers, raised on the main thread. Login and payment results
// are the client-side SDK's word: the scripts must have the server confirm
// them before granting anything.
struct ChannelAgentEvent {
  static inline Platform::Multicast<bool> InitializedEvent;
  static inline Platform::Multicast<const std::string&> LoginEvent;
  static inline Platform::Multicast<const std::string&> ReserveEvent;
  static inline Platform::Multicast<> LogoutEvent;
  static inline Platform::Multicast<> ExitEvent;
  static inline Platform::Multicast<bool, const std::string&> PayEvent;
};

class ChannelAgent {
 public:
  using Handle = std::uint64_t;

  static void Initialize();
  static void Login(const ChannelUserInfo& userInfo);
  static void Logout(const ChannelUserInfo& userInfo);
  static void Reserve(const std::string& reserveContent);
  static void Pay(const ChannelUserInfo& userInfo, const std::string& orderID, const std::string& productID,
                  double amount);
  static void ReportEnterZone(const ChannelUserInfo& userInfo);
  static void ReportCreateRole(const ChannelUserInfo& userInfo);
  static void ReportLoginRole(const ChannelUserInfo& userInfo);
  static void ReportLogoutRole(const ChannelUserInfo& userInfo);
  static void ReportLevelUp(const ChannelUserInfo& userInfo);
  static void OpenGameCommunity(const ChannelUserInfo& userInfo);
  static void FacebookActive(const std::string& type);
  static void CloseSplash();
  static std::string GetChannelID();
  static std::string GetAgentID();
  // The channel's launch-query URL(s).
  static std::string GetInitUrl();
  // The channel's data for the launch query.
  static std::string GetInitData();

  // Answered here: logging allowed; no alias map; no key.
  static bool GetOutlog() { return true; }
  static std::string GetAliasPathMapPath() { return {}; }
  static std::string GetEncryptKey() { return {}; }

  // Subscriptions: Add appends to the event's list, Remove takes out exactly that callback.
  static Handle AddInitializedEvent(std::function<void(bool)> callback);
  static bool RemoveInitializedEvent(Handle handle);
  static Handle AddLoginEvent(std::function<void(const std::string&)> callback);
  static bool RemoveLoginEvent(Handle handle);
  static Handle AddReserveEvent(std::function<void(const std::string&)> callback);
  static bool RemoveReserveEvent(Handle handle);
  static Handle AddLogoutEvent(std::function<void()> callback);
  static bool RemoveLogoutEvent(Handle handle);
  static Handle AddExitEvent(std::function<void()> callback);
  static bool RemoveExitEvent(Handle handle);
  static Handle AddPayEvent(std::function<void(bool, const std::string&)> callback);
  static bool RemovePayEvent(Handle handle);

  // Whether the listener has been handed to the singleton.
  static bool IsAttached();
  // The Java interface the listener implements; a missing one makes the
  // listener impossible to create (tests; ResetForTests restores it).
  static void SetListenerInterfaceForTests(std::string_view name);
  // Forgets the singleton and the listener, and clears the events (tests;
  // the stand-in Java side was reset).
  static void ResetForTests();
};

}  // namespace Vantor
