/*
 * Shows web pages in GTK windows of their own, placed over the game's window, and serves package
 * pages from a local folder through a private address scheme. Start builds one WebKit context that
 * the views share; each GtkWebView turns WebKit's signals into calls on its delegate. Signals,
 * script results and delayed window destruction arrive while GLib runs, so Pump has to be called
 * regularly. A delegate may delete the view from inside such a call, which is why the view has a
 * shared alive flag and destroys its window later.
 */
#include "host/WebKitViews.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "webview/NavigationPolicy.h"

// The window system's headers come last: X11 defines macros (None, Status, Bool) that would clash
// with names in the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace host {
namespace {

// The web widget carries a pointer to its GtkWebView under this key. The package scheme is
// registered for the whole context, so OnPackageRequest needs it to find the view that asked.
constexpr const char* kViewKey = "brevane-view";
// A package file above this is not served (pages and their pictures are far smaller).
constexpr std::uintmax_t kPackageFileMaxBytes = 64u << 20;
// Sources run per pump: a flood of page events cannot hold a frame for long.
constexpr int kPumpSourcesMax = 256;

// Lowers ASCII letters only, so the result does not depend on the locale; bytes of UTF-8 text pass
// unchanged.
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The host part of a package's address: the folder's name when it is a plain label (pages keep
// their storage per package), "package" otherwise.
std::string PackageHost(const std::filesystem::path& folder) {
  // A path that ends in a slash has an empty last part, so the name comes from its parent:
  // "/pages/News/" gives "news".
  std::string name = Lowered(folder.filename().string());
  if (name.empty()) name = Lowered(folder.parent_path().filename().string());
  // 63 bytes is the longest label a host name may have. A name such as "my_page" falls back to
  // "package" further down, because of its underscore.
  if (name.empty() || name.size() > 63) return "package";
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return "package";
  }
  return name;
}

}  // namespace

// Maps the path of a package address to a real file inside the folder, or to nothing. The text is
// decoded, normalised and checked first, and the file is checked again once its links are
// resolved. For example "/img/%2e%2e/a.png" becomes "img/../a.png" and then "a.png", which is
// accepted, while "/../a.png" keeps its leading ".." and is refused.
std::optional<std::filesystem::path> ResolvePackageFile(const std::filesystem::path& folder, std::string_view path) {
  namespace fs = std::filesystem;
  // GLib's decoding refuses a broken escape and an escaped NUL; a raw NUL is refused here.
  if (folder.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  // Decoding has to precede the normalising, or an escaped ".." would pass as an ordinary name.
  gchar* decoded = g_uri_unescape_segment(path.data(), path.data() + path.size(), nullptr);
  if (!decoded) return std::nullopt;
  std::string relativeText = decoded;
  g_free(decoded);
  while (!relativeText.empty() && relativeText.front() == '/') relativeText.erase(0, 1);
  // The leading slashes are gone by now: joining the base with an absolute path would drop the
  // base altogether.
  const fs::path relative = fs::path(relativeText).lexically_normal();
  if (relative.empty() || relative.is_absolute() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  std::error_code error;
  // The base is resolved as well, so that a package folder reached through a link still compares
  // equal to the start of its files' paths.
  const fs::path base = fs::canonical(folder, error);
  if (error) return std::nullopt;
  // Symbolic links are followed before the check, so a link inside the folder cannot reach out.
  const fs::path file = fs::canonical(base / relative, error);
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  // With the base "/p/news", the file "/p/news/a.html" gives "a.html", but "/p/other/a.html" gives
  // "../other/a.html" and is refused.
  const fs::path inside = file.lexically_relative(base);
  if (inside.empty() || *inside.begin() == ".." || inside.is_absolute()) return std::nullopt;
  return file;
}

// Chooses the type by the extension alone, in any case: "A.PNG" is "image/png". An unlisted or
// missing extension gives plain bytes.
const char* PackageMediaType(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},        {".htm", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".png", "image/png"},    {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},  {".svg", "image/svg+xml"},  {".mp4", "video/mp4"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"}, {".ttf", "font/ttf"},       {".txt", "text/plain"},
      {".xml", "application/xml"},   {".mp3", "audio/mpeg"},
  };
  const std::string extension = Lowered(file.extension().string());
  for (const auto& [ending, type] : kTypes) {
    if (extension == ending) return type;
  }
  return "application/octet-stream";
}

// What the views need from the platform. Each view holds a shared pointer to it, so the context
// stays alive until the last view is gone, even when the platform object goes first. The SDL
// window is borrowed and must outlive the views that position themselves by it.
struct WebKitPlatform::State {
  WebKitWebContext* context = nullptr;
  SDL_Window* gameWindow = nullptr;
  GdkWindow* transientFor = nullptr;  // the game's window as GDK knows it (X11 only)

  ~State() {
    if (transientFor) g_object_unref(transientFor);
    if (context) g_object_unref(context);
  }

  void MakeTransient(GtkWidget* window) const {
    if (!transientFor) return;
    // A widget has no GDK window before it is realized, so there would be nothing to attach yet.
    gtk_widget_realize(window);
    if (GdkWindow* own = gtk_widget_get_window(window)) gdk_window_set_transient_for(own, transientFor);
  }
};

namespace {

// Escapes a page's name but leaves its address syntax alone: "a b.html?id=1#top" becomes
// "a%20b.html?id=1#top". The percent sign is among the kept characters, so a name already escaped
// as "a%20b.html" is not escaped twice.
std::string EscapedPage(const std::string& page) {
  gchar* escaped = g_uri_escape_string(page.c_str(), "/?#&=;:@+$,%!~*'()", FALSE);
  std::string out(escaped);
  g_free(escaped);
  return out;
}

void RefusePackageRequest(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not a file of this package");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Travels through one asynchronous script evaluation. The weak pointer lets the result arrive
// after the view has been deleted without touching it.
struct ScriptCall {
  std::weak_ptr<bool> alive;
  WebView::ScriptResult done;
};

// One top-level window with a toolbar above a web view. The static handlers receive the view as
// their data pointer and pass the events on to the delegate, which is not owned and may be null.
// After a call to the delegate a handler must not use the view's members unless the alive flag has
// been checked, since the delegate may have deleted the view.
class GtkWebView : public WebView {
 public:
  explicit GtkWebView(std::shared_ptr<WebKitPlatform::State> platform) : platform_(std::move(platform)) {
    web_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(platform_->context));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GTK owns the first reference to a top-level window. This second one keeps the pointer valid
    // until the idle call queued by the destructor releases it.
    g_object_ref(window_);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    // The page under an optional toolbar (the in-game browser's), hidden until asked for.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    // Keeps the gtk_widget_show_all calls on the window, here and in SetVisible, from revealing
    // the toolbar; ShowToolbar does that explicitly.
    gtk_widget_set_no_show_all(bar_, TRUE);
    back_ = AddToolbarButton("go-previous", "Back", ToolbarButton::kBack);
    forward_ = AddToolbarButton("go-next", "Forward", ToolbarButton::kForward);
    reload_ = AddToolbarButton("view-refresh", "Reload", ToolbarButton::kReload);
    spinner_ = gtk_spinner_new();
    gtk_box_pack_start(GTK_BOX(bar_), spinner_, FALSE, FALSE, 0);
    GtkWidget* close = AddToolbarButton("window-close", "Close", ToolbarButton::kClose);
    // AddToolbarButton packs from the start of the bar, so the close button is moved to the far
    // end afterwards.
    gtk_box_set_child_packing(GTK_BOX(bar_), close, FALSE, FALSE, 0, GTK_PACK_END);
    gtk_box_pack_start(GTK_BOX(column), bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(web_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    // The visual has to be chosen before the window is realized, which MakeTransient does below.
    // Transparency needs both an alpha visual and a running compositor; SetBackgroundColor relies
    // on the flag set here.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      if (gdk_screen_is_composited(gtk_widget_get_screen(window_))) {
        gtk_widget_set_visual(window_, visual);
        rgba_ = true;
      }
    }
    g_object_set_data(G_OBJECT(web_), kViewKey, this);
    g_signal_connect(web_, "decide-policy", G_CALLBACK(&GtkWebView::OnDecidePolicy), this);
    g_signal_connect(web_, "load-changed", G_CALLBACK(&GtkWebView::OnLoadChanged), this);
    g_signal_connect(web_, "load-failed", G_CALLBACK(&GtkWebView::OnLoadFailed), this);
    g_signal_connect(web_, "web-process-terminated", G_CALLBACK(&GtkWebView::OnProcessEnded), this);
    g_signal_connect(web_, "create", G_CALLBACK(&GtkWebView::OnCreateWindow), this);
    g_signal_connect(web_, "close", G_CALLBACK(&GtkWebView::OnCloseRequest), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWebView::OnWindowClose), this);
    cancellable_ = g_cancellable_new();
    platform_->MakeTransient(window_);
    gtk_widget_show_all(window_);
  }

  ~GtkWebView() override {
    *alive_ = false;
    // Pending script evaluations are cancelled, but their callbacks still run later and free their
    // ScriptCall; the cleared alive flag keeps them from calling the owner.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    // The handlers go before the loading is stopped and the window hidden, so that nothing these
    // steps emit reaches a view that is half destroyed.
    g_signal_handlers_disconnect_by_data(web_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    for (GtkWidget* button : buttons_) g_signal_handlers_disconnect_by_data(button, this);
    // Observed buttons outlive the view: their handlers (and the calls they hold) go with it.
    for (const Observed& observed : observed_) {
      g_signal_handler_disconnect(observed.button, observed.handler);
      g_object_weak_unref(G_OBJECT(observed.button), &GtkWebView::OnObservedButtonGone, this);
    }
    // The web widget lives on until the idle call below. A package request arriving in between
    // finds no view and is refused.
    g_object_set_data(G_OBJECT(web_), kViewKey, nullptr);
    webkit_web_view_stop_loading(web_);
    gtk_widget_hide(window_);
    // The view may be going from inside one of its own signals: the window is destroyed once
    // GLib runs again, outside that signal.
    g_idle_add(
        [](gpointer window) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(window));
          g_object_unref(window);
          return G_SOURCE_REMOVE;
        },
        window_);
  }

  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  // The package folder this view's pages may read, and the host its addresses carry.
  const std::filesystem::path& PackageFolder() const { return folder_; }
  const std::string& PackageHostName() const { return packageHost_; }

  void LoadUrl(const std::string& url) override { webkit_web_view_load_uri(web_, url.c_str()); }
  // Without a base address WebKit uses "about:blank", against which relative links do not resolve.
  void LoadHtmlString(const std::string& html, const std::string& baseUrl) override {
    webkit_web_view_load_html(web_, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
  }
  void LoadPackagePage(const std::string& folder, const std::string& page) override {
    // Folder and host are bound before the load starts, because OnPackageRequest compares each
    // request with them. The folder "/pages/News" with the page "index.html" loads the path
    // "/index.html" on the host "news". Loading another package rebinds the view, and requests for
    // the former host are then refused.
    folder_ = std::filesystem::path(folder);
    packageHost_ = PackageHost(folder_);
    const std::string url = std::string(kPackageScheme) + "://" + packageHost_ + "/" + EscapedPage(page);
    webkit_web_view_load_uri(web_, url.c_str());
  }
  void StopLoading() override { webkit_web_view_stop_loading(web_); }
  void EvaluateScript(const std::string& script, ScriptResult done) override {
    // OnScriptDone takes this object over and deletes it, also when the evaluation fails or is
    // cancelled.
    auto* call = new ScriptCall{alive_, std::move(done)};
    webkit_web_view_evaluate_javascript(web_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        cancellable_, &GtkWebView::OnScriptDone, call);
  }
  void SetUserAgent(const std::string& userAgent) override {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(web_), userAgent.c_str());
  }
  void SetDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }
  void SetScriptWindowsAllowed(bool allowed) override {
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(web_), allowed);
  }
  void SetBackgroundColor(const WebViewColor& color) override {
    GdkRGBA rgba{color.red, color.green, color.blue, color.alpha};
    // Without a compositing window manager a see-through page would show black: a clear
    // background becomes the pages' usual white, a partly clear one opaque.
    if (!rgba_ && rgba.alpha < 1.0)
      rgba = rgba.alpha <= 0.0 ? GdkRGBA{1, 1, 1, 1} : GdkRGBA{rgba.red, rgba.green, rgba.blue, 1};
    webkit_web_view_set_background_color(web_, &rgba);
  }
  void SetFrame(const WebViewFrame& frame) override {
    // The frame is the page's area: a shown toolbar comes on top of it.
    int bar = 0;
    // The toolbar's height is added to the window and taken off its top. With a bar of 40, a frame
    // of 600 by 400 at y 100 gives a window 440 high at y 60 from the game window's top, so the
    // page itself starts at 100.
    if (toolbar_) gtk_widget_get_preferred_height(bar_, nullptr, &bar);
    if (frame.width > 0 && frame.height > 0) gtk_window_resize(GTK_WINDOW(window_), frame.width, frame.height + bar);
    // The frame is given in the game window's points: the page's window goes over that place.
    if (platform_->gameWindow) {
      int x = 0, y = 0;
      // The frame is relative to the game window, while gtk_window_move wants screen coordinates.
      // Without a game window only the size is applied.
      SDL_GetWindowPosition(platform_->gameWindow, &x, &y);
      gtk_window_move(GTK_WINDOW(window_), x + frame.x, y + frame.y - bar);
    }
  }
  void SetVisible(bool visible) override {
    visible_ = visible;
    if (visible) {
      gtk_widget_show_all(window_);
    } else {
      gtk_widget_hide(window_);
    }
  }
  bool Visible() const override { return visible_; }
  void SetAlpha(float alpha) override {
    alpha_ = alpha;
    gtk_widget_set_opacity(window_, alpha);
  }
  float Alpha() const override { return alpha_; }
  // Only the page stops taking input; the toolbar stays usable, so the page can still be closed.
  void SetInteractionEnabled(bool enabled) override {
    interaction_ = enabled;
    gtk_widget_set_sensitive(GTK_WIDGET(web_), enabled);
  }
  bool InteractionEnabled() const override { return interaction_; }

  void ShowToolbar(bool shown) override {
    // The flag is set before SetToolbarState is called below, which would otherwise return before
    // it shows the reload button or the spinner.
    toolbar_ = shown;
    if (!shown) {
      gtk_widget_hide(bar_);
      return;
    }
    // The bar ignores gtk_widget_show_all, so it and its buttons are shown one by one.
    gtk_widget_show(bar_);
    for (GtkWidget* button : buttons_) gtk_widget_show_all(button);
    SetToolbarState(toolbarState_);
  }
  void SetToolbarState(const ToolbarState& state) override {
    // The state is remembered even while the toolbar is hidden; ShowToolbar applies it again when
    // the bar appears.
    toolbarState_ = state;
    gtk_widget_set_sensitive(back_, state.backEnabled);
    gtk_widget_set_sensitive(forward_, state.forwardEnabled);
    if (!toolbar_) return;
    // The loading indicator stands in the reload button's place while a page loads.
    gtk_widget_set_visible(reload_, !state.loading);
    gtk_widget_set_visible(spinner_, state.loading);
    if (state.loading) {
      gtk_spinner_start(GTK_SPINNER(spinner_));
    } else {
      gtk_spinner_stop(GTK_SPINNER(spinner_));
    }
  }
  bool CanGoBack() const override { return webkit_web_view_can_go_back(web_); }
  bool CanGoForward() const override { return webkit_web_view_can_go_forward(web_); }
  void GoBack() override { webkit_web_view_go_back(web_); }
  void GoForward() override { webkit_web_view_go_forward(web_); }
  void Reload() override { webkit_web_view_reload(web_); }

  // Calls back when a button of another window is clicked, for as long as both the button and this
  // view live. The pointer must refer to a live GObject, since the type check reads it; objects
  // that are not buttons are ignored.
  void ObserveButton(void* button, std::function<void()> clicked) override {
    if (!button || !clicked || !GTK_IS_BUTTON(button)) return;
    // The heap copy belongs to the signal connection: GLib runs the deleter below when the handler
    // is disconnected or the button goes.
    auto* call = new std::function<void()>(std::move(clicked));
    const gulong handler = g_signal_connect_data(
        button, "clicked", G_CALLBACK(&GtkWebView::OnObservedButton), call,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
    observed_.push_back(Observed{GTK_WIDGET(button), handler});
    // Each entry has its own weak reference, which the destructor takes back one for one. A button
    // observed twice therefore has two entries and two references.
    g_object_weak_ref(G_OBJECT(button), &GtkWebView::OnObservedButtonGone, this);
  }

 private:
  struct Observed {
    GtkWidget* button;
    gulong handler;
  };
  static void OnObservedButton(GtkButton*, gpointer call) { (*static_cast<std::function<void()>*>(call))(); }
  // A button destroyed before the view: its handler went with it.
  static void OnObservedButtonGone(gpointer self, GObject* gone) {
    // The button is already being disposed of, so its address is only compared. The first call
    // removes all its entries, and a further one finds none left.
    auto& observed = static_cast<GtkWebView*>(self)->observed_;
    observed.erase(std::remove_if(observed.begin(), observed.end(),
                                  [gone](const Observed& o) { return G_OBJECT(o.button) == gone; }),
                   observed.end());
  }

  GtkWidget* AddToolbarButton(const char* icon, const char* tip, ToolbarButton kind) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, tip);
    // The kind is stored plus one because missing data reads as zero: kind 0 is kept as 1, and a
    // button without data comes out as -1 and is ignored.
    g_object_set_data(G_OBJECT(button), "brevane-toolbar-button", GINT_TO_POINTER(static_cast<int>(kind) + 1));
    g_signal_connect(button, "clicked", G_CALLBACK(&GtkWebView::OnToolbarButton), this);
    gtk_box_pack_start(GTK_BOX(bar_), button, FALSE, FALSE, 0);
    buttons_.push_back(button);
    return button;
  }

  static void OnToolbarButton(GtkButton* button, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const int kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "brevane-toolbar-button")) - 1;
    if (self->delegate_ && kind >= 0) self->delegate_->DidPressToolbarButton(static_cast<ToolbarButton>(kind));
  }

  // A page's new window: its owner hears the address; no view is made.
  static GtkWidget* OnCreateWindow(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (self->delegate_) self->delegate_->DidRequestNewWindow(uri ? uri : "");
    // A null result tells WebKit that no window was opened for the page.
    return nullptr;
  }

  static void OnCloseRequest(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (self->delegate_) self->delegate_->DidRequestClose();
  }

  // The one place where an address is put to the owner, used by page navigation and by the closing
  // of the window. Without a delegate the answer is a refusal. The view may be gone when this
  // returns.
  NavigationDecision Decide(const std::string& url, bool userActivated) {
    if (!delegate_) return NavigationDecision::kCancel;
    // No page reaches a local file, whatever its owner would allow.
    if (ClassifyLink(url, std::string::npos).scheme == LinkScheme::kFile) return NavigationDecision::kCancel;
    return delegate_->DecidePolicy(NavigationAction{url, userActivated});
  }

  // Answers WebKit's question whether a navigation or a response goes on. Returning TRUE says that
  // the decision was made here, so WebKit's default handling is skipped.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      WebKitResponsePolicyDecision* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // What the view cannot show (a download) is not taken.
      if (webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    // The remaining types, a navigation and a new window, both carry a navigation decision, so the
    // cast holds for either.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    const bool user = webkit_navigation_action_is_user_gesture(action);
    // The owner may delete the view while it decides. The extra reference keeps the decision
    // usable afterwards, and the copied pointer keeps the alive flag readable when the view itself
    // no longer exists.
    g_object_ref(decision);
    const std::shared_ptr<bool> alive = self->alive_;
    const NavigationDecision answer = self->Decide(url, user);
    if (answer == NavigationDecision::kAllow && *alive) {
      // An allowed navigation goes on (a new window's to the "create" signal, which reports it);
      // nothing goes on in a view its owner removed while deciding.
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
    return TRUE;
  }

  // WebKit reports a load as finished even after it has failed. The failed flag, cleared at each
  // start, keeps the owner from hearing both a failure and a finish for one load.
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
      self->failed_ = false;
      if (self->delegate_) self->delegate_->DidStartProvisionalNavigation();
    }
    if (event == WEBKIT_LOAD_FINISHED && !self->failed_ && self->delegate_) self->delegate_->DidFinishNavigation();
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar*, GError* error, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // Set before the check for cancelled loads, so that a stopped load is not reported as finished
    // either.
    self->failed_ = true;
    // A load this view stopped or its owner refused is no failure of the page.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      return TRUE;
    }
    if (self->delegate_) {
      // The last argument tells whether the load failed before its content was committed, that is,
      // while the former page was still in place.
      self->delegate_->DidFailNavigation(error && error->message ? error->message : "load failed",
                                         event != WEBKIT_LOAD_COMMITTED);
    }
    return TRUE;  // no built-in error page
  }

  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    KIV_LOG(kiv::kLogWarning, "[WebView] a page's process ended");
    // The page was already showing, so this is not reported as a failure of a provisional load.
    if (self->delegate_) self->delegate_->DidFailNavigation("the page's process ended", false);
  }

  // Closing the page's window is the page's own close: its owner hears an "exit:" the user chose.
  static gboolean OnWindowClose(GtkWidget* window, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // Hiding and noting it come first, since the owner may delete the view in answer to the
    // "exit:" address. The answer itself is not used, and TRUE keeps GTK from destroying the
    // window, so SetVisible can show it again.
    gtk_widget_hide(window);
    self->visible_ = false;
    self->Decide("exit:", true);
    return TRUE;
  }

  // Receives a script's outcome. The text stays empty when the script failed or gave null or
  // undefined; a script "1 + 1" gives "2".
  static void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::optional<std::string> text;
    if (value && !jsc_value_is_null(value) && !jsc_value_is_undefined(value)) {
      gchar* chars = jsc_value_to_string(value);
      if (chars) text = chars;
      g_free(chars);
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    // All GLib objects are released by now, so the owner's function is free to delete the view. A
    // call whose view is gone ends here quietly.
    const std::shared_ptr<bool> alive = call->alive.lock();
    if (alive && *alive && call->done) call->done(text);
  }

  std::shared_ptr<WebKitPlatform::State> platform_;
  // True until the destructor runs. It is shared, not a plain member, so that it can still be read
  // after the view is deleted.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WebKitWebView* web_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* back_ = nullptr;
  GtkWidget* forward_ = nullptr;
  GtkWidget* reload_ = nullptr;
  GtkWidget* spinner_ = nullptr;
  std::vector<Observed> observed_;  // buttons ObserveButton connected, while they live
  std::vector<GtkWidget*> buttons_;
  bool toolbar_ = false;
  ToolbarState toolbarState_;
  GCancellable* cancellable_ = nullptr;
  WebViewDelegate* delegate_ = nullptr;
  std::filesystem::path folder_;
  std::string packageHost_;
  // Whether the window can be see-through, decided once in the constructor.
  bool rgba_ = false;
  bool visible_ = true;
  bool interaction_ = true;
  bool failed_ = false;
  float alpha_ = 1.0f;
};

// Answers a package address from the folder the requesting view bound: only its own files.
void OnPackageRequest(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* web = webkit_uri_scheme_request_get_web_view(request);
  auto* view = web ? static_cast<GtkWebView*>(g_object_get_data(G_OBJECT(web), kViewKey)) : nullptr;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The path is kept in its escaped form, because ResolvePackageFile decodes it. Decoding in both
  // places would turn "%252e" into "." instead of "%2e".
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
  std::optional<std::filesystem::path> file;
  // The request must come from a view with a bound package and name that package's host. Host
  // names ignore case, so the requested one is lowered to match the stored form.
  if (view && parsed && !view->PackageFolder().empty() && g_uri_get_host(parsed) &&
      Lowered(g_uri_get_host(parsed)) == view->PackageHostName()) {
    file = ResolvePackageFile(view->PackageFolder(), g_uri_get_path(parsed));
  }
  if (parsed) g_uri_unref(parsed);
  std::error_code error;
  // When the size cannot be read, file_size returns the largest value and sets the error, so the
  // request is refused either way. The log gives only the address's length, not its text.
  if (!file || std::filesystem::file_size(*file, error) > kPackageFileMaxBytes || error) {
    KIV_LOG(kiv::kLogWarning, "[WebView] refused a package address of %zu bytes", uri ? std::strlen(uri) : 0);
    RefusePackageRequest(request);
    return;
  }
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file->c_str(), &contents, &length, nullptr)) {
    RefusePackageRequest(request);
    return;
  }
  // The bytes take over the contents, which must not be freed here. The stream holds its own
  // reference to the bytes, and the request one to the stream, so both local references are
  // dropped after the hand-over.
  GBytes* bytes = g_bytes_new_take(contents, length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), PackageMediaType(*file));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The game window as GDK can use it: an X11 window on an X11 display, null otherwise.
GdkWindow* ForeignGameWindow(SDL_Window* gameWindow) {
  if (!gameWindow) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout the caller was built with, so it must be filled in
  // before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(gameWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
}

// Creates the folder if needed and sets its rights to the owner's alone, also when it already
// existed with wider ones.
bool MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  return !error;
}

}  // namespace

// Prepares GTK once per process and then builds a context with its storage, cookies and package
// scheme. A null result means that there is no usable display; as the flag is set only on success,
// a later call tries again.
std::unique_ptr<WebKitPlatform> WebKitPlatform::Start(SDL_Window* gameWindow, const std::filesystem::path& dataFolder) {
  static bool gtkStarted = false;
  if (!gtkStarted) {
    // GTK would otherwise switch the process to the user's locale, changing how numbers are
    // written and read everywhere.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
      // A window on a display GTK cannot use (SDL's offscreen driver) runs as headless does.
      KIV_LOG(kiv::kLogInfo, "[WebView] no display for web views: pages do not open");
      return nullptr;
    }
    gtkStarted = true;
  }
  auto state = std::make_shared<State>();
  WebKitWebsiteDataManager* manager = nullptr;
  if (MakePrivateFolder(dataFolder)) {
    const std::string data = (dataFolder / "data").string();
    const std::string cache = (dataFolder / "cache").string();
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
  } else {
    KIV_LOG(kiv::kLogWarning, "[WebView] no private folder for the pages' data: nothing is kept");
    manager = webkit_website_data_manager_new_ephemeral();
  }
  state->context = webkit_web_context_new_with_website_data_manager(manager);
  // Cookies get a file only when the private folder could be made; otherwise they last no longer
  // than the context.
  if (!webkit_website_data_manager_is_ephemeral(manager)) {
    const std::string cookies = (dataFolder / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  // The context holds its own reference to the data manager.
  g_object_unref(manager);
  const std::string scheme(kPackageScheme);
  // This has to happen before a view loads a package page, since WebKit would not know the scheme
  // otherwise.
  webkit_web_context_register_uri_scheme(state->context, scheme.c_str(), &OnPackageRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(state->context);
  // WebKit then does not treat package files as insecure content, and lets cross-origin requests
  // to them go through its CORS checks.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  state->gameWindow = gameWindow;
  state->transientFor = ForeignGameWindow(gameWindow);
  return std::unique_ptr<WebKitPlatform>(new WebKitPlatform(std::move(state)));
}

WebKitPlatform::WebKitPlatform(std::shared_ptr<State> state) : state_(std::move(state)) {}

WebKitPlatform::~WebKitPlatform() = default;

// The parent only decides whether a view is made at all; the page gets a top-level window of its
// own and is not placed inside it.
std::unique_ptr<WebView> WebKitPlatform::CreateView(void* parent) {
  if (!parent) return nullptr;
  return std::make_unique<GtkWebView>(state_);
}

// Returns at once: the dialog is answered during a later Pump and destroys itself on any response.
// The message goes through "%s", so a percent sign in it is not read as a format.
void WebKitPlatform::PresentAlert(const std::string& title, const std::string& message, const std::string& button) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), button.empty() ? "OK" : button.c_str(), GTK_RESPONSE_CLOSE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  state_->MakeTransient(dialog);
  gtk_widget_show_all(dialog);
}

void WebKitPlatform::Pump() {
  // FALSE means that no iteration waits, so the loop ends as soon as nothing is ready. Work left
  // over after the limit is done in the next call.
  for (int i = 0; i < kPumpSourcesMax && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// A failure is only logged; the caller is not told whether an application took the address.
void GioUrlOpener::OpenUrl(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    KIV_LOG(kiv::kLogWarning, "[WebView] the default browser did not open: %s",
            error && error->message ? error->message : "no application");
  }
  if (error) g_error_free(error);
}

}  // namespace host
