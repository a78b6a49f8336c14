// The pictures of a module without a painter of its own (the test fixture): each bitmap
// drawn for the kind of element that shows it.
#include "paint.h"

namespace artwork {

RgbImage paint_module(const Job& job) { return paint_generic(job); }

} // namespace artwork
