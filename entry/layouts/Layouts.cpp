/*
 * Gathers the category layouts into one list of pointers to the objects that the layout functions
 * return by reference, and finds a layout by its code, with nullptr for a code that none of them
 * has.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

const QList<const CategoryLayout *> &categoryLayouts()
{
    static const QList<const CategoryLayout *> layouts = {
        &fgyzrcLayout(),
        &ncsyrcLayout(),
        &gjzyjsrcLayout(),
        &gyqyrcLayout(),
        &gjnrcLayout(),
        &hwgccrcLayout(),
        &gcccxcyrcLayout(),
        &gccshgzrcLayout(),
        &gccxcwhrcLayout(),
        &gcclyfwrcLayout(),
        &lsrcLayout(),
    };
    return layouts;
}

const CategoryLayout *findLayout(int code)
{
    // The first match wins, so two layouts must not share a code.
    for (const CategoryLayout *layout : categoryLayouts())
        if (layout->code == code)
            return layout;
    return nullptr;
}
