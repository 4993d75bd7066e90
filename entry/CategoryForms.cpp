/*
 * Pairs a category code's catalogue row with its layout; the form keeps references to both, so
 * they must outlive it.
 */
#include "entry/CategoryForms.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForm.h"
#include "entry/CategoryLayout.h"

QWidget *createCategoryForm(AppContext &ctx, int rclx, QWidget *parent)
{
    const CategoryDef *def = findCategory(rclx);
    const CategoryLayout *layout = findLayout(rclx);
    if (!def || !layout || !def->hasForm())
        return nullptr;
    return new CategoryForm(ctx, *def, *layout, parent);
}
