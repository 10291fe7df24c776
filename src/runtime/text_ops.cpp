/*
 * Keeps the throw out of line for the inline part functions.
 */
#include "runtime/text_ops.h"

#include "runtime/run_time_error.h"

namespace mus {

void RaiseIllegalFunctionCall(const Where& where) {
  throw RunTimeError("Illegal function call", where);
}

}  // namespace mus
