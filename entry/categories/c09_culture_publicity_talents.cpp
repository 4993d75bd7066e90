/*
 * Describes category 9 by pairing its own row of code, captions and permission column with the
 * layout that socialWorkForm() builds.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"

using namespace Qt::Literals::StringLiterals;

// Category 9: 高层次宣传文化人才, the form of category 8 under its own code.
CategoryDescription culturePublicityTalents()
{
    // The write list and both write flags match those of category 8, whose form supplies the
    // fields here too.
    return {
        .row = {.code = 9,
                .key = u"gccxcwhrc"_s,
                .menuAction = u"ManageInfo_gccxcwhrc"_s,
                .menuCaption = u"9.高层次宣传文化人才"_s,
                .menuHint = u"高层次宣传文化人才信息表"_s,
                .formCaption = u"高层次宣传文化人才"_s,
                .permissionColumn = u"_9_高层次宣传文化人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout = socialWorkForm(occupationText()),
    };
}
