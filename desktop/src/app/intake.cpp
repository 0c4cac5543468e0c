// The frame's intake of the workers' messages: each waiting message is applied to the capability
// screen when its generation is the current one, and dropped otherwise.
#include <string>

#include "app/navigation.hpp"

namespace qv::app {
namespace {

// One ShownFigure per image in order; a figure without an image (or a texture that cannot be made)
// is shown without a texture.
std::vector<ShownFigure> shown_figures(GuiContext* context, std::vector<compute::FigureImage> figures) {
  std::vector<ShownFigure> shown;
  shown.reserve(figures.size());
  for (compute::FigureImage& figure : figures) {
    std::unique_ptr<GuiTexture> texture;
    if (figure.image && context != nullptr) texture = context->upload_texture(*figure.image, "fig-" + figure.slug);
    shown.push_back(ShownFigure{.figure = std::move(figure), .texture = std::move(texture)});
  }
  return shown;
}

struct ApplyMessage {
  CapabilityScreen& screen;
  GuiContext* context;

  void operator()(AnswerMessage& message) const {
    screen.busy = false;
    screen.answer = ShownAnswer{.answer = std::move(message.answer), .solved = message.solved};
    screen.request_text = std::move(message.request_text);
    screen.figures = shown_figures(context, std::move(message.figures));
    screen.figures_dark = message.dark;
  }
  void operator()(RestyledFiguresMessage& message) const {
    screen.figures = shown_figures(context, std::move(message.figures));
    screen.figures_dark = message.dark;
  }
};

std::uint64_t generation_of(const AppMessage& message) {
  return std::visit([](const auto& m) { return m.generation; }, message);
}

}  // namespace

void app_take_messages(AppState& state) {
  while (std::optional<AppMessage> message = state.result_rx.try_receive()) {
    CapabilityScreen* screen = state.capability();
    if (screen == nullptr || generation_of(*message) != state.generation) continue;
    std::visit(ApplyMessage{.screen = *screen, .context = state.context.get()}, *message);
  }
}

}  // namespace qv::app
