#pragma once
// A plain class kept from an earlier sky: it holds nothing and does nothing, and nothing uses it.
class otherSkybox {};
