#pragma once

class QWidget;
struct AppContext;

// The entry window of category rclx (a CategoryForm), or nullptr for a code without a layout.
// The form starts a blank person when first shown and again after its "关闭"; showing it again
// otherwise keeps what it holds. It emits formClosed() when "关闭" hides it.
QWidget *createCategoryForm(AppContext &ctx, int rclx, QWidget *parent = nullptr);
