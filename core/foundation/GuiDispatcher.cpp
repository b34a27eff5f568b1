#include "core/foundation/GuiDispatcher.h"

template <>
GuiDispatcher& Service<GuiDispatcher>::Default()
{
    static InlineGuiDispatcher instance;
    return instance;
}
