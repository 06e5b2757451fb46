#pragma once
// Everything of the user-interface layer in one include: geometry, colours, fonts,
// paths, graphics contexts, text drawing, views, controls, controllers, storyboard,
// alerts, tables, the syntax-highlighting text view and the main run loop's attachment to Qt.

#include "platform/ui/CGContext.h"
#include "platform/ui/CGGeometry.h"
#include "platform/ui/MainRunLoop.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/SyntaxTextView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWidgets.h"
