package com.vantor.channel;

import com.vantor.testing.Fake;

/**
 * Stand-in for the channel SDK's singleton. Every call is recorded as "ChannelAgent.<method>"; the
 * getters answer what the fake holds under the same key (empty text by default). The listener is
 * kept under "ChannelAgent" for the fake to call back.
 */
public final class ChannelAgent {
  private static final ChannelAgent INSTANCE = new ChannelAgent();

  private ChannelAgent() {}

  public static ChannelAgent getInstance() {
    Fake.record("ChannelAgent.getInstance");
    return INSTANCE;
  }

  public void setEventListener(ChannelListener listener) {
    // A call made to throw keeps nothing, as a failing SDK would.
    Fake.record("ChannelAgent.setEventListener", listener);
    Fake.listen("ChannelAgent", listener);
  }

  public void initialize() {
    Fake.record("ChannelAgent.initialize");
  }

  public void login(String json) {
    Fake.record("ChannelAgent.login", json);
  }

  public void logout(String json) {
    Fake.record("ChannelAgent.logout", json);
  }

  public void reserve(String content) {
    Fake.record("ChannelAgent.reserve", content);
  }

  public void pay(String json, String orderId, String productId, double amount) {
    Fake.record("ChannelAgent.pay", json, orderId, productId, amount);
  }

  public void reportEnterZone(String json) {
    Fake.record("ChannelAgent.reportEnterZone", json);
  }

  public void reportCreateRole(String json) {
    Fake.record("ChannelAgent.reportCreateRole", json);
  }

  public void reportLoginRole(String json) {
    Fake.record("ChannelAgent.reportLoginRole", json);
  }

  public void reportLogoutRole(String json) {
    Fake.record("ChannelAgent.reportLogoutRole", json);
  }

  public void reportLevelUp(String json) {
    Fake.record("ChannelAgent.reportLevelUp", json);
  }

  public void gameCommunity(String json) {
    Fake.record("ChannelAgent.gameCommunity", json);
  }

  public void facebookActive(String type) {
    Fake.record("ChannelAgent.facebookActive", type);
  }

  public void DeleteSplash() {
    Fake.record("ChannelAgent.DeleteSplash");
  }

  public String getChannelID() {
    Fake.record("ChannelAgent.getChannelID");
    return Fake.answerString("ChannelAgent.getChannelID", "");
  }

  public String getAgentID() {
    Fake.record("ChannelAgent.getAgentID");
    return Fake.answerString("ChannelAgent.getAgentID", "");
  }

  public String getInitUrl() {
    Fake.record("ChannelAgent.getInitUrl");
    return Fake.answerString("ChannelAgent.getInitUrl", "");
  }

  public String getInitData() {
    Fake.record("ChannelAgent.getInitData");
    return Fake.answerString("ChannelAgent.getInitData", "");
  }
}
