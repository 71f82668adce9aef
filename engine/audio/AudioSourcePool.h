#pragma once
// The OpenAL sources of one context, lent out to voices and temporary sounds.
//
// OpenAL Soft has a fixed number of sources per context (256 unless configured), so sources
// are made on first need, handed back when a sound ends and reused; running out is an
// ordinary condition the caller handles (the sound is skipped), never an error state.
#include <vector>

namespace sk {

class AudioSourcePool {
 public:
  // Starts lending from the current context, at most `limit` sources at a time.
  void Open(int limit);
  // Deletes every source; the owning context must be current.
  void Close();

  // A stopped source with no buffer, or 0 when all are lent out.
  unsigned Acquire();
  // Stops the source, detaches its buffer and takes it back.
  void Release(unsigned source);

  int Limit() const { return limit_; }
  int InUse() const { return inUse_; }

 private:
  int limit_ = 0;
  int inUse_ = 0;
  std::vector<unsigned> all_;   // every source made, for Close
  std::vector<unsigned> free_;  // made and not lent out
};

}  // namespace sk
