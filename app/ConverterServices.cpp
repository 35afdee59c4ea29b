#include "app/ConverterServices.h"

namespace qkapp {

TConverterServices DefaultConverterServices() {
  // The document suite and the PDF engine are not part of this build yet.
  return TConverterServices{};
}

}  // namespace qkapp
