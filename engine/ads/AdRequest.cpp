/*
 * Takes both lists by value and moves them into the request.
 */
#include "engine/ads/AdRequest.h"

namespace sk {

AdRequest::AdRequest(std::vector<std::string> testDevices, std::vector<std::string> keywords)
    : testDevices_(std::move(testDevices)), keywords_(std::move(keywords)) {}

}  // namespace sk
