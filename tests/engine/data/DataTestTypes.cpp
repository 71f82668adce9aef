/*
 * Registers the reflected test types, so the loader can build them from data.
 */
#include "tests/engine/data/DataTestTypes.h"

using namespace sktest;
SK_REGISTER_TYPE(TestTuningAsset);
SK_REGISTER_TYPE(TestTrackAsset);
SK_REGISTER_TYPE(LinkComponent);
SK_REGISTER_TYPE(AwakeProbeComponent);
SK_REGISTER_TYPE(FieldsComponent);
SK_REGISTER_TYPE(DerivedLinkComponent);
