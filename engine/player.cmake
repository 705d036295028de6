# The preview player: FFmpeg decoding, SDL sound. Included by CMakeLists.txt.
add_library(qv_player STATIC
  player.cpp player.h player_types.h
  player_events.cpp player_events.h
  player_session.cpp player_session.h
  player_demux.cpp
  player_decode.cpp
  player_present.cpp
  player_clock.cpp player_clock.h
  picture_rgb.cpp picture_rgb.h
  audio_buffer.cpp audio_buffer.h
  audio_out.cpp audio_out.h
  audio_out_sdl.cpp
  audio_out_null.cpp
  frame_queue.h
  video_frame.h
)
target_link_libraries(qv_player PUBLIC qv_engine PkgConfig::SDL2)
