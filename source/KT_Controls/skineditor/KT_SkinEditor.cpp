/*
 * Registers the skin editor's seven control types by calling each type's own registerType once, in
 * a fixed order, and keeps no state of its own.
 */
#include "KT_SkinEditor.h"

#include "KT_View_EditMenus.h"
#include "KT_View_NodeView.h"
#include "KT_View_TreeGraph.h"
#include "KT_ViewGraphicControl.h"
#include "KT_CompositeView.h"
#include "KT_Edit_Cursors.h"

void KT_SkinEditor::registerTypes()
{
    KT_View_EditMenus::registerType();
    KT_View_NodeView::registerType();
    KT_View_TreeGraph::registerType();
    KT_ViewGraphicControl::registerType();
    KT_CompositeView::registerType();
    KT_Edit_Cursors::DetailView::registerType();
    KT_Edit_Cursors::ListView::registerType();
}
