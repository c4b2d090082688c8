list(APPEND views_sources
  map/MapCanvas.cpp map/MapCanvas.h
  map/MapAnnotation.cpp map/MapAnnotation.h
  map/MapGestures.cpp map/MapGestures.h
  map/MapPainter.cpp map/MapPainter.h
  map/MapLinks.cpp map/MapLinks.h
  map/PinListModel.cpp map/PinListModel.h
  map/PlaceStyles.cpp map/PlaceStyles.h
  map/PlacePinShape.cpp map/PlacePinShape.h
  map/PlacesMapViewModel.cpp map/PlacesMapViewModel.h
)
list(APPEND views_qml
  map/MapSurface.qml
  map/PlaceMapIcon.qml
  map/PlaceMapButton.qml
  map/MapSymbolIcon.qml
  map/MapMarker.qml
  map/PlaceCard.qml
  map/PlacesMapView.qml
)
