/*
 * Sets up the shared load state with Current on the loaded document, and empties Tables innermost
 * first on destruction.
 */
#include "suite/rtf/QKRTFBuildState.h"

#include "suite/model/CQKData.h"

TQKRTFBuildState::TQKRTFBuildState(TQKRTFReaderProperties& options, TQKRTFReader& reader, TCustomQKData& data)
    : Options(options), Reader(reader), Data(data), Current(&data), Lists(Styles) {}

TQKRTFBuildState::~TQKRTFBuildState() {
  while (!Tables.empty()) Tables.pop_back();
}
