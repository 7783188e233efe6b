// placeholder until the runner lands
namespace app {}
