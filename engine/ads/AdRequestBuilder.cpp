/*
 * Collects test devices and keywords through chained calls; Build copies both lists, so the
 * builder can go on being used afterwards.
 */
#include "engine/ads/AdRequestBuilder.h"

#include <algorithm>

namespace sk {

namespace {

// Appending after a search keeps first-added order: "a", "", "b", "a" leaves "a", "b".
void AddOnce(std::vector<std::string>& list, const std::string& text) {
  if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

}  // namespace

AdRequestBuilder& AdRequestBuilder::AddTestDevice(const std::string& deviceId) {
  AddOnce(testDevices_, deviceId);
  return *this;
}

AdRequestBuilder& AdRequestBuilder::AddKeyword(const std::string& keyword) {
  AddOnce(keywords_, keyword);
  return *this;
}

AdRequest AdRequestBuilder::Build() const { return AdRequest(testDevices_, keywords_); }

}  // namespace sk
