#include "ui/toolkit/form.h"

#include <algorithm>

#include "ui/toolkit/application.h"
#include "ui/toolkit/key_down.h"

namespace nastro::ui {

// Signal handlers of the form's window and client area, with access to its insides.
struct TFormSignals {
  static void Allocated(TForm& form, int width, int height) { form.ClientAllocated(width, height); }

  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& form = *static_cast<TForm*>(data);
    if (form.FDestroying) return TRUE;
    Guarded([&] {
      if (form.OnClose)
        form.OnClose();
      else
        form.Hide();
    });
    return TRUE;  // the form owns its window: it is destroyed with the form, not here
  }

  static void Destroyed(GtkWidget*, gpointer data) {
    auto& form = *static_cast<TForm*>(data);
    form.FWindowGone = true;
    if (form.FDestroying) return;
    // Destroyed from outside (another X client): as good as closed.
    form.FDestroying = true;
    if (form.OnClose) Guarded(form.OnClose);
  }

  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& form = *static_cast<TForm*>(data);
    return HandKeyDown(event, !form.FDestroying, form.OnKeyDown);
  }

  static gboolean Mapped(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<TForm*>(data)->RaiseStayOnTopForms();
    return FALSE;
  }
};

namespace {

std::vector<TForm*>& AllForms() {
  static std::vector<TForm*> forms;
  return forms;
}

// The client area: a GtkFixed that tells its form about a new size before it places
// the children, so anchored controls are placed in the same pass.
struct NastroClient {
  GtkFixed parent;
};
struct NastroClientClass {
  GtkFixedClass parent_class;
};

G_DEFINE_TYPE(NastroClient, nastro_client, GTK_TYPE_FIXED)

void nastro_client_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  if (auto* form = static_cast<TForm*>(g_object_get_data(G_OBJECT(widget), "nastro-form")))
    TFormSignals::Allocated(*form, allocation->width, allocation->height);
  GTK_WIDGET_CLASS(nastro_client_parent_class)->size_allocate(widget, allocation);
}

void nastro_client_class_init(NastroClientClass* klass) {
  GTK_WIDGET_CLASS(klass)->size_allocate = nastro_client_size_allocate;
}

void nastro_client_init(NastroClient*) {}

}  // namespace

TForm::TForm(int designWidth, int designHeight, int fontHeight)
    : FClientWidth(designWidth), FClientHeight(designHeight), FFontHeight(fontHeight) {
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(FWindow);  // GTK owns top-level windows; the form keeps its own reference
  FClient = GTK_WIDGET(g_object_new(nastro_client_get_type(), nullptr));
  g_object_set_data(G_OBJECT(FClient), "nastro-form", this);
  gtk_container_add(GTK_CONTAINER(FWindow), FClient);
  gtk_widget_show(FClient);
  gtk_window_set_default_size(GTK_WINDOW(FWindow), designWidth, designHeight);
  // The client area asks for no more than this, whatever its children cover.
  gtk_widget_set_size_request(FClient, designWidth, designHeight);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(TFormSignals::Delete), this);
  g_signal_connect(FWindow, "destroy", G_CALLBACK(TFormSignals::Destroyed), this);
  g_signal_connect(FWindow, "map-event", G_CALLBACK(TFormSignals::Mapped), this);
  // Connected first, so it runs before GTK hands the key to the focused widget.
  g_signal_connect(FWindow, "key-press-event", G_CALLBACK(TFormSignals::KeyPress), this);
  AllForms().push_back(this);
}

TForm::~TForm() {
  DestroyHandle();
  auto& forms = AllForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  g_object_unref(FWindow);
}

void TForm::DestroyHandle() {
  if (FWindowGone) return;
  FDestroying = true;
  gtk_widget_destroy(FWindow);
  FWindowGone = true;
}

std::string TForm::Caption() const {
  const gchar* title = gtk_window_get_title(GTK_WINDOW(FWindow));
  return title != nullptr ? title : "";
}

void TForm::SetCaption(const std::string& caption) {
  gtk_window_set_title(GTK_WINDOW(FWindow), caption.c_str());
}

void TForm::SetMinSize(int width, int height) {
  FMinWidth = width;
  FMinHeight = height;
  GdkGeometry geometry{};
  geometry.min_width = width;
  geometry.min_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(FWindow), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(FClient, width, height);
}

void TForm::SetCentred() {
  gtk_window_set_position(GTK_WINDOW(FWindow), GTK_WIN_POS_CENTER);
}

void TForm::SetIconPng(const unsigned char* data, std::size_t size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  if (gdk_pixbuf_loader_write(loader, data, size, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
      gtk_window_set_icon(GTK_WINDOW(FWindow), icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

void TForm::SetBorderless() {
  gtk_window_set_decorated(GTK_WINDOW(FWindow), FALSE);
}

void TForm::SetStayOnTop() {
  FStayOnTop = true;
  gtk_window_set_keep_above(GTK_WINDOW(FWindow), TRUE);
}

void TForm::SetShowInTaskBar(bool show) {
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(FWindow), !show);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(FWindow), !show);
}

void TForm::SetClientSize(int width, int height) {
  gtk_window_resize(GTK_WINDOW(FWindow), width, height);
}

void TForm::Show() {
  if (FWindowGone) return;
  if (Visible()) {
    if (FWindow->window != nullptr) gdk_window_raise(FWindow->window);
    return;
  }
  // OnShow runs before the window appears, as a form announces its showing.
  if (OnShow) Guarded(OnShow);
  gtk_widget_show(FWindow);
}

void TForm::Hide() {
  if (!FWindowGone) gtk_widget_hide(FWindow);
}

bool TForm::Visible() const {
  return !FWindowGone && GTK_WIDGET_VISIBLE(FWindow);
}

void TForm::SetTabOrder(const std::vector<const TControl*>& controls) {
  GList* chain = nullptr;
  for (const TControl* c : controls) chain = g_list_append(chain, c->Widget());
  gtk_container_set_focus_chain(GTK_CONTAINER(FClient), chain);
  g_list_free(chain);
}

void TForm::Register(TControl* control) {
  FControls.push_back(control);
}

void TForm::Unregister(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TForm::ClientAllocated(int width, int height) {
  if (FDestroying || (width == FClientWidth && height == FClientHeight)) return;
  FClientWidth = width;
  FClientHeight = height;
  for (TControl* c : FControls) c->ParentResized(width, height);
  if (OnResize) Guarded(OnResize);
}

void TForm::RaiseStayOnTopForms() {
  // Without a window manager nothing keeps a window above the others: raise them here.
  for (TForm* f : AllForms())
    if (f != this && f->FStayOnTop && f->Visible() && f->FWindow->window != nullptr)
      gdk_window_raise(f->FWindow->window);
}

}  // namespace nastro::ui
