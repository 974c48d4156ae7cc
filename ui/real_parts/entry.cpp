// The library's one entry point, found by name when a calculator window first opens its view.

#include "ui/real_parts/export.h"
#include "ui/real_parts/real_parts_view.h"
#include "ui/real_parts/view_source.h"

extern "C" VELANDRA_REAL_PARTS_EXPORT QWidget*
velandra_open_real_parts_view_1(const velandra::ui::RealPartsSource& source)
{
    return new velandra::ui::RealPartsView(source);
}

static_assert(std::is_same_v<decltype(&velandra_open_real_parts_view_1), velandra::ui::OpenRealPartsView>);
