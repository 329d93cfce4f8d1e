// Stand-in until the picture module lands: no picture is shown.
#include "pictures/pictures.h"

namespace pictures {
bool detectAdapter() { return true; }
bool showPicture(std::string_view) { return true; }
}  // namespace pictures
